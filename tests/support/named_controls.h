// Tests find controls by object name, never by their German tooltip, so
// every control carries one, in one casing.
#pragma once

#include <QRegularExpression>
#include <QWidget>

#include <gtest/gtest.h>

namespace tvx::test {

// Every control directly in window has an object name in lowerCamelCase.
inline void ExpectNamedControls(QWidget* window)
{
    static const QRegularExpression lowerCamel(QStringLiteral("^[a-z][A-Za-z0-9]*$"));
    for (QWidget* w : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->isWindow())
            continue; // a window of its own, checked by its own test
        EXPECT_TRUE(lowerCamel.match(w->objectName()).hasMatch())
            << w->metaObject()->className() << " \"" << w->objectName().toStdString() << "\" in "
            << window->objectName().toStdString();
    }
    EXPECT_TRUE(lowerCamel.match(window->objectName()).hasMatch()) << window->objectName().toStdString();
}

} // namespace tvx::test
