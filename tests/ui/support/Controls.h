// Finding a window's controls by their objectName.
#pragma once

#include <QObject>
#include <QString>
#include <stdexcept>
#include <string>

namespace tallowin::testing {

// Thrown for a control that is not there; GoogleTest fails the running test with its text and
// goes on with the next test.
struct MissingControl : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The child of `root` of type T with that objectName; never null.
template <typename T> T* FindControl(const QObject* root, const QString& name)
{
    if (T* found = root->findChild<T*>(name))
        return found;
    throw MissingControl("no control named " + name.toStdString() + " of the expected type");
}

} // namespace tallowin::testing
