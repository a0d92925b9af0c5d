#pragma once
#include <QObject>
#include <QString>

#include <stdexcept>
#include <string>

namespace vesk::test {

// A control of a window, found by its designed name as Qt knows it (its
// object name): the window keeps its controls to itself.
template <typename Control> Control* control(const QObject& window, const char* name)
{
    Control* found = window.findChild<Control*>(QString::fromUtf8(name));
    if (!found)
        throw std::logic_error(std::string("no control ") + name);
    return found;
}

}  // namespace vesk::test
