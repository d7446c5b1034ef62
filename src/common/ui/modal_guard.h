// "Modal by disabling": while a window or a long piece of work runs, its
// host windows take no input, and every other window of the program (the
// help) stays usable. One object for the editor, the transfers and Trelvi's
// names load, so that each enables again exactly what it disabled.
#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

namespace tvx {

class ModalGuard {
public:
    // Disables those of the windows that are enabled now.
    explicit ModalGuard(const std::vector<QPointer<QWidget>>& windows);
    ~ModalGuard() { Release(); }
    ModalGuard(const ModalGuard&) = delete;
    ModalGuard& operator=(const ModalGuard&) = delete;

    // Enables again the windows it disabled that still exist; once.
    void Release();

private:
    std::vector<QPointer<QWidget>> disabled_;
};

} // namespace tvx
