#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <utility>

/** A control and the object name it must carry. */
using TNamedControl = std::pair<const char *, const QObject *>;

/**
 * The names among controls that a lookup by name and class below root would not find as the
 * control itself: missing, misspelt, or shared with another control of the same class.
 */
inline QStringList misnamedControls(
    const QObject &root, std::initializer_list<TNamedControl> controls)
{
    QStringList wrong;
    for (const auto &[name, control] : controls) {
        const QString wanted = QString::fromLatin1(name);
        const QList<QObject *> found = root.findChildren<QObject *>(wanted);
        int sameClass = 0;
        for (QObject *object : found)
            sameClass += object->inherits(control->metaObject()->className());
        if (!found.contains(control) || sameClass != 1)
            wrong << wanted;
    }
    return wrong;
}
