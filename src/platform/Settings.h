#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

/**
 * The program's settings: the string and integer values that the Windows program kept under the
 * current user's key "\Software\Orrel\Brix". Here they live in an INI file,
 * $XDG_CONFIG_HOME/Orrel/Brix.ini, with the same value names, types and "exists" semantics: a
 * value exists once it has been written and until it is deleted; reading an absent value gives an
 * empty string or no integer. Values are read at the moment of use, never cached by callers.
 */
class Settings
{
public:
    enum class Type
    {
        String,
        Integer
    };

    /** One row of the table of every value the program stores. */
    struct Key
    {
        const char *name;
        Type type;
        const char *defaultValue; // what the program assumes when the value is absent, or nullptr
    };

    /** The key of the main program's values, as its callers name it. */
    static inline const QString MainKey = QStringLiteral("\\Software\\Orrel\\Brix");

    /** Opens the key at keyPath (a registry-style path such as MainKey). */
    explicit Settings(const QString &keyPath = MainKey);

    /** Every value name the program uses, with its type and default. */
    static const std::initializer_list<Key> &keys();
    /** The table row of a name, or nullptr for a name outside the table (e.g. "MRU7"). */
    static const Key *find(const QString &name);

    /** The INI file behind every key; tests point it at a temporary folder. */
    static QString fileName();
    static void setFileName(const QString &path);
    /** Back to $XDG_CONFIG_HOME/Orrel/Brix.ini. */
    static void resetFileName();

    /** True when the key has been created (a registry key may exist without values). */
    bool keyExists() const;
    /** Creates the key when it is missing. */
    void createKey();

    bool exists(const QString &name) const;
    /** The stored text; empty when absent. An integer value reads as its decimal text. */
    QString readString(const QString &name) const;
    /** The stored integer; none when absent or when the stored text is no 32-bit integer. */
    std::optional<int32_t> readInteger(const QString &name) const;
    /** Writes the value to disk at once; false when the file could not be written. */
    bool writeString(const QString &name, const QString &value);
    bool writeInteger(const QString &name, int32_t value);
    void remove(const QString &name);

    /** Writes pending changes to disk; false when the file cannot be written. */
    bool sync();

private:
    QString group() const;
    QString fullName(const QString &name) const;

    QString m_keyPath;
};
