// tvxsim for the Qt tests, started by SimRunner: a private port folder, a
// log and a control channel, in Qt's types.
#pragma once

#include "link_frame.h"
#include "sim_runner.h"

#include <QString>
#include <QStringList>

namespace tvx {

class SimProcess {
public:
    SimProcess();
    ~SimProcess();

    // Throttles written "COMn:address:model:firmware"; waits for "ready".
    bool Start(const QStringList& throttles, const QStringList& extraArgs = {});
    void Stop();

    // Folder with the COMn links; tests point TRELVO_PORT_DIR here.
    QString PortDir() const;
    // Sends one line on the control channel and waits until the simulator
    // has taken it.
    bool Control(const QString& line);
    // The log lines written so far ("<usec> COMn req|rep XX ...").
    QStringList LogLines() const;
    // Only the request or reply lines of one port, as the hex bytes.
    QStringList Requests(const QString& port) const;
    // The requests of one port whose command byte is code ("04").
    QStringList RequestsWithCode(const QString& port, const char* code) const;

    QString LogPath() const;
    QString WorkDir() const;

private:
    SimRunner runner_;
};

// A frame as the simulator's log shows it: sealed, "01 00 ... 01".
QString LogHex(LinkFrame frame);

} // namespace tvx
