/*
 * Tests the device search and the device check against scripted serial ports and a fake clock.
 * Each test fills a DeviceTableType, scripts per-port answers, busy ports, denials or stuck locks,
 * and runs SearchDevices or CheckDevices. A Recorded observer collects each progress text and
 * counts the updates. The tests then compare each entry's ComPort, Type, StatusText and
 * StatusColor, and the PortHints that come back. ScanDoneText and PortPermissionHint are checked
 * for how those hints become the final German message.
 */
#include "device_scan.h"

#include "device_link.h"
#include "scripted_port.h"

#include <gtest/gtest.h>

namespace tvx {
namespace {

// Collects what a scan reports: each progress text in order, and how often an update was
// signalled.
struct Recorded {
    std::vector<std::string> Progress;
    int Updates = 0;
    // The returned callbacks capture this, so the Recorded object must outlive the scan it is
    // passed to.
    ScanObserver Observer()
    {
        return { [this](const std::string& t) { Progress.push_back(t); }, [this] { ++Updates; } };
    }
};

TEST(SearchDevices, RepliesFileThemselvesUnderTheirAddress)
{
    FakeClock clock;
    ScriptedPort ports(clock, {});
    // Flipping one bit of byte 10 spoils the reply, so entry 1 must not be claimed through COM6.
    std::vector<std::uint8_t> garbled = StatusReplyBytes(1, 0);
    garbled[10] ^= 1;
    ports.Answers["COM2"] = StatusReplyBytes(5, 0);
    ports.Answers["COM3"] = StatusReplyBytes(20, 0); // no entry for address 20
    ports.Answers["COM4"] = StatusReplyBytes(6, 0, 0); // not acknowledged
    ports.Answers["COM6"] = garbled;
    // The test expects COM7 to replace COM2 for entry 5, and model index 4 to give the type
    // "TVX5100 14V".
    ports.Answers["COM7"] = StatusReplyBytes(5, 4); // same address, higher port
    ports.Answers["COM11"] = StatusReplyBytes(16, 2); // model without a name
    ports.Answers["COM12"] = {}; // silent

    DeviceTableType table;
    // Every entry starts with a port, a type and a ready text. This shows which fields the search
    // resets for throttles that do not answer and which fields it keeps.
    for (int i = 0; i < DeviceCount; ++i) {
        table[i].Name = "Lok " + std::to_string(i);
        table[i].Type = "old type";
        table[i].ComPort = 40 + i;
        table[i].StatusText = "TVX bereit";
    }
    Recorded recorded;
    SearchDevices(table, ports, clock, recorded.Observer());

    EXPECT_EQ(table[5].ComPort, 7);
    EXPECT_EQ(table[5].Type, "TVX5100 14V");
    EXPECT_EQ(table[5].StatusText, "TVX bereit");
    EXPECT_EQ(table[5].StatusColor, StatusGreen);
    // Model index 2 has no name, so the old type is overwritten with an empty string rather than
    // kept.
    EXPECT_EQ(table[16].ComPort, 11);
    EXPECT_EQ(table[16].Type, "");
    EXPECT_EQ(table[16].StatusText, "TVX bereit");
    // Entry 1 got only a garbled reply and entry 6 only an unacknowledged one. Entries 0, 4 and 15
    // got nothing. All of them lose their port but keep their name and type.
    for (int i : { 0, 1, 4, 6, 15 }) {
        EXPECT_EQ(table[i].ComPort, 0) << i;
        EXPECT_EQ(table[i].StatusText, "---") << i;
        EXPECT_EQ(table[i].StatusColor, StatusRed) << i;
        EXPECT_EQ(table[i].Type, "old type") << i;
        EXPECT_EQ(table[i].Name, "Lok " + std::to_string(i)) << i;
    }

    // One progress text and one update per port number from 1 to 99. Only the 7 ports with
    // scripted answers open, so only they cost a request and a wait.
    ASSERT_EQ(recorded.Progress.size(), 99u);
    EXPECT_EQ(recorded.Progress.front(), "Suche TVX an Schnittstelle COM 1");
    EXPECT_EQ(recorded.Progress.back(), "Suche TVX an Schnittstelle COM 99");
    EXPECT_EQ(recorded.Updates, 99);
    // One query per existing port, one wait each.
    EXPECT_EQ(ports.Written.size(), 7u);
    EXPECT_EQ(clock.Sleeps.size(), 7u);
}

TEST(SearchDevices, ABusyPortKeepsItsEntry)
{
    // Trelvi windows of a crashed Trelvo hold COM2 and COM5: their throttles
    // cannot answer, yet their entries must not lose the ports.
    FakeClock clock;
    ScriptedPort ports(clock, {});
    // A busy port is one the search cannot open because it is held elsewhere.
    ports.Busy = { "COM2", "COM5", "COM8" };
    ports.Answers["COM3"] = StatusReplyBytes(4, 0); // entry 4's throttle moved from COM5 to COM3
    ports.Answers["COM6"] = StatusReplyBytes(7, 0); // entry 7's throttle now on COM6
    DeviceTableType table;
    table[1].ComPort = 2;
    table[4].ComPort = 5;
    table[6].ComPort = 8;
    table[7].ComPort = 8; // its old port is busy, but it answered elsewhere
    table[9].ComPort = 9; // gone
    Recorded recorded;
    SearchDevices(table, ports, clock, recorded.Observer());

    // The entry on a busy port keeps that port and shows it blue as "belegt" instead of being
    // cleared.
    EXPECT_EQ(table[1].ComPort, 2);
    EXPECT_EQ(table[1].StatusText, "belegt");
    EXPECT_EQ(table[1].StatusColor, StatusBlue);
    EXPECT_EQ(table[4].ComPort, 3);
    EXPECT_EQ(table[4].StatusText, "TVX bereit");
    EXPECT_EQ(table[6].ComPort, 8);
    // A reply elsewhere outranks a busy old port. Entry 7 moves to COM6, while entry 6, with no
    // reply, stays on busy COM8.
    EXPECT_EQ(table[7].ComPort, 6);
    EXPECT_EQ(table[9].ComPort, 0);
    EXPECT_EQ(table[9].StatusText, "---");
    EXPECT_EQ(recorded.Updates, 100) << "once more after the busy ports were handed back";

    // The check shows a busy port as such and keeps it.
    CheckDevices(table, ports, clock, recorded.Observer());
    EXPECT_EQ(table[1].StatusText, "belegt");
    EXPECT_EQ(table[1].ComPort, 2);
}

// The check queries only each entry's own port and never moves an entry. Even entry 5, whose port
// does not exist, keeps port 9.
TEST(CheckDevices, EachEntryShowsTheOutcomeOnItsOwnPort)
{
    FakeClock clock;
    ScriptedPort ports(clock, {});
    std::vector<std::uint8_t> garbled = StatusReplyBytes(2, 0);
    garbled[3] ^= 1;
    // Here the check accepts a reply whose acknowledge byte is 0 as ready, with type "TVX5100 12V"
    // for model 0.
    ports.Answers["COM1"] = StatusReplyBytes(1, 0, 0); // acknowledge is not tested here
    ports.Answers["COM2"] = garbled;
    // A valid reply carrying address 7 gives entry 3 "TVX Adr.?" in blue and the type of model 6,
    // while the port stays 3.
    ports.Answers["COM3"] = StatusReplyBytes(7, 6); // another throttle on entry 3's port
    ports.Answers["COM4"] = {};

    DeviceTableType table;
    table[1].ComPort = 1;
    table[2].ComPort = 2;
    table[3].ComPort = 3;
    table[3].Name = "Rangierlok";
    table[4].ComPort = 4;
    table[4].Type = "TVX5100 12V";
    table[5].ComPort = 9; // gone
    Recorded recorded;
    CheckDevices(table, ports, clock, recorded.Observer());

    struct Expected {
        int Index;
        const char* Text;
        Rgb Color;
        const char* Type;
    };
    const Expected expected[] = {
        { 0, "---", StatusRed, "" },
        { 1, "TVX bereit", StatusGreen, "TVX5100 12V" },
        { 2, "TVX Fehler", StatusRed, "" },
        { 3, "TVX Adr.?", StatusBlue, "TVX5100AC" },
        { 4, "TVX aus", StatusRed, "TVX5100 12V" },
        { 5, "---", StatusRed, "" },
    };
    for (const Expected& e : expected) {
        EXPECT_EQ(table[e.Index].StatusText, e.Text) << e.Index;
        EXPECT_EQ(table[e.Index].StatusColor, e.Color) << e.Index;
        EXPECT_EQ(table[e.Index].Type, e.Type) << e.Index;
    }
    EXPECT_EQ(table[3].ComPort, 3);
    EXPECT_EQ(table[5].ComPort, 9);
    // One progress text and one update per table entry. Each text names the entry's index and,
    // after three spaces, its name.
    ASSERT_EQ(recorded.Progress.size(), 17u);
    EXPECT_EQ(recorded.Progress[3], "Kontrolliere TVX 3   Rangierlok");
    EXPECT_EQ(recorded.Updates, 17);
}

// Keeps the device paths in the order returned, so the comparisons also check order and that each
// device appears once.
std::vector<std::string> Devices(const std::vector<PortDenial>& denials)
{
    std::vector<std::string> devices;
    for (const PortDenial& d : denials)
        devices.push_back(d.Device);
    return devices;
}

TEST(ScanPermission, PortsThisUserMayNotOpenAreNamedOnce)
{
    FakeClock clock;
    ScriptedPort ports(clock, {});
    ports.Answers["COM2"] = StatusReplyBytes(5, 0);
    // COM3 and COM5 lead to the same device. The search is expected to name it only once.
    ports.Denied["COM3"] = { "/dev/ttyUSB0", "dialout" };
    ports.Denied["COM4"] = { "/dev/ttyUSB1", "dialout" };
    ports.Denied["COM5"] = { "/dev/ttyUSB0", "dialout" }; // a second name of the same device
    // The machine's own port while the port folder names others (the trial
    // with the simulator): the search does not ask for rights to it.
    ports.Denied["COM6"] = { "/dev/ttyS0", "", true };
    DeviceTableType table;
    table[1].ComPort = 3;
    table[2].ComPort = 2;
    table[3].ComPort = 5;
    table[4].ComPort = 6;

    // An empty observer is accepted; the scan then reports nothing along the way.
    const PortHints found = SearchDevices(table, ports, clock, {});
    EXPECT_EQ(Devices(found.DeniedDevices), (std::vector<std::string> { "/dev/ttyUSB0", "/dev/ttyUSB1" }));
    EXPECT_TRUE(found.StuckLocks.empty());
    EXPECT_EQ(table[5].StatusText, "TVX bereit"); // the rest of the search is unchanged
    EXPECT_EQ(table[1].StatusText, "---");
    EXPECT_EQ(ScanDoneText("Suche abgeschlossen", found),
        "Suche abgeschlossen. Keine Berechtigung f\xFCr /dev/ttyUSB0 und /dev/ttyUSB1. Nehmen Sie Ihren Benutzer in "
        "die Gruppe \x84"
        "dialout\x93 auf und melden Sie sich danach neu an.");

    // A check asks for the ports the table holds, whoever numbered them.
    table[1].ComPort = 3;
    table[3].ComPort = 5;
    table[4].ComPort = 6;
    const PortHints checked = CheckDevices(table, ports, clock, {});
    // The check names the machine's own port too, because an entry points at it. It leaves out
    // COM4, which no entry uses.
    EXPECT_EQ(Devices(checked.DeniedDevices), (std::vector<std::string> { "/dev/ttyUSB0", "/dev/ttyS0" }));
    EXPECT_EQ(table[1].StatusText, "---");

    ports.Denied.clear();
    // Once no port is denied, the check returns no denied devices.
    EXPECT_TRUE(CheckDevices(table, ports, clock, {}).DeniedDevices.empty());
    EXPECT_EQ(ScanDoneText("Kontrolle abgeschlossen", {}), "Kontrolle abgeschlossen");
}

TEST(ScanLocks, ALockThatCannotBeTakenOverKeepsTheEntryAndIsNamed)
{
    // Another user's lock of an ended program (a crashed "sudo trelvo")
    // holds COM3 and COM7; the search must not cost entry 2 its port.
    FakeClock clock;
    ScriptedPort ports(clock, {});
    // A stuck lock makes the port count as busy, and its lock file is named in the hints.
    ports.StuckLocks["COM3"] = "/run/lock/LCK..ttyUSB0";
    ports.StuckLocks["COM7"] = "/run/lock/LCK..ttyUSB1";
    ports.Denied["COM4"] = { "/dev/ttyS0", "dialout" };
    DeviceTableType table;
    table[2].ComPort = 3;

    // Entry 2 keeps port 3 as "belegt". Both lock files are listed, the permission hint for COM4
    // comes first, and the plural wording is used.
    const PortHints found = SearchDevices(table, ports, clock, {});
    EXPECT_EQ(table[2].ComPort, 3);
    EXPECT_EQ(table[2].StatusText, "belegt");
    EXPECT_EQ(found.StuckLocks, (std::vector<std::string> { "/run/lock/LCK..ttyUSB0", "/run/lock/LCK..ttyUSB1" }));
    EXPECT_EQ(ScanDoneText("Suche abgeschlossen", found),
        "Suche abgeschlossen. " + PortPermissionHint({ { "/dev/ttyS0", "dialout" } })
            + " Die Schnittstellen sind durch die Sperrdateien /run/lock/LCK..ttyUSB0 und "
              "/run/lock/LCK..ttyUSB1 blockiert, die nicht \xFC"
              "bernommen werden k\xF6nnen: Ein Administrator muss sie l\xF6schen.");

    const PortHints checked = CheckDevices(table, ports, clock, {});
    EXPECT_EQ(table[2].StatusText, "belegt");
    EXPECT_EQ(table[2].ComPort, 3);
    // The check meets only COM3, so it names one lock file in the singular wording.
    EXPECT_EQ(ScanDoneText("Kontrolle abgeschlossen", checked),
        "Kontrolle abgeschlossen. Die Schnittstelle ist durch die Sperrdatei /run/lock/LCK..ttyUSB0 blockiert, "
        "die nicht \xFC"
        "bernommen werden kann: Ein Administrator muss sie l\xF6schen.");
}

// Same-group devices share one group name, listed once in first-seen order, with "Gruppen" for
// more than one. An empty group means only an administrator can help; mixed with groups, that
// device gets its own closing sentence.
TEST(ScanPermission, TheHintNamesTheGroupThatMayOpenTheDevice)
{
    const struct {
        std::vector<PortDenial> Denials;
        const char* Hint; // Windows-1252
    } cases[] = {
        { {}, "" },
        { { { "/dev/ttyUSB0", "uucp" } },
            "Keine Berechtigung f\xFCr /dev/ttyUSB0. Nehmen Sie Ihren Benutzer in die Gruppe \x84uucp\x93 auf und "
            "melden Sie sich danach neu an." },
        { { { "/dev/ttyUSB0", "dialout" }, { "/dev/ttyACM0", "uucp" }, { "/dev/ttyUSB1", "dialout" } },
            "Keine Berechtigung f\xFCr /dev/ttyUSB0, /dev/ttyACM0 und /dev/ttyUSB1. Nehmen Sie Ihren Benutzer in die "
            "Gruppen \x84"
            "dialout\x93 und \x84uucp\x93 auf und melden Sie sich danach neu an." },
        // Only root may open it: no group helps.
        { { { "/dev/ttyS0", "" } },
            "Keine Berechtigung f\xFCr /dev/ttyS0. Das Zugriffsrecht kann Ihnen nur ein Administrator geben." },
        { { { "/dev/ttyUSB0", "dialout" }, { "/dev/ttyS0", "" } },
            "Keine Berechtigung f\xFCr /dev/ttyUSB0 und /dev/ttyS0. Nehmen Sie Ihren Benutzer in die Gruppe \x84"
            "dialout\x93 auf und melden Sie sich danach neu an. F\xFCr /dev/ttyS0 kann Ihnen nur ein Administrator "
            "das Zugriffsrecht geben." },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PortPermissionHint(c.Denials), c.Hint);
}

} // namespace
} // namespace tvx
