// "This window is open" for whoever asks (the help window chooses its topic
// by it): a member of the window, so that the window's own lifetime sets
// the flag and clears it; nobody else writes it.
#pragma once

namespace tvx {

class OpenMark {
public:
    // flag may be null: nobody asks.
    explicit OpenMark(bool* flag)
        : flag_(flag)
    {
        if (flag_)
            *flag_ = true;
    }
    ~OpenMark() { Clear(); }
    OpenMark(const OpenMark&) = delete;
    OpenMark& operator=(const OpenMark&) = delete;

    // A window that deletes itself on close is closed before it is gone:
    // its accepted close clears the flag, so a window opened meanwhile keeps
    // its own.
    void Clear()
    {
        if (flag_)
            *flag_ = false;
        flag_ = nullptr;
    }

private:
    bool* flag_;
};

} // namespace tvx
