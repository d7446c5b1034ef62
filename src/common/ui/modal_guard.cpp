/*
 * Disables only the windows that are enabled now and remembers them. Release later enables again
 * those that still exist, so windows that were already disabled stay disabled.
 */
#include "modal_guard.h"

namespace tvx {

ModalGuard::ModalGuard(const std::vector<QPointer<QWidget>>& windows)
{
    for (const QPointer<QWidget>& window : windows) {
        if (window && window->isEnabled()) {
            window->setEnabled(false);
            disabled_.push_back(window);
        }
    }
}

void ModalGuard::Release()
{
    for (const QPointer<QWidget>& window : disabled_) {
        if (window)
            window->setEnabled(true);
    }
    // The list is emptied so that the destructor's call after an explicit Release does nothing.
    disabled_.clear();
}

} // namespace tvx
