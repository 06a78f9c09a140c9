#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <memory>

class Hunspell;
class QStringDecoder;
class QStringEncoder;

/**
 * The program's spelling service over Hunspell: one per process, shared by every rich-text
 * editor. Dictionaries are the .aff/.dic pairs installed on the system; the language in use and
 * whether checking is on are the settings "SpellLanguage" and "SpellCheck". Words the user adds
 * go to a personal word list in the application's data folder and count in every language;
 * "ignored" words count for this run only. Whoever shows marks listens to changed().
 */
class SpellChecker : public QObject
{
    Q_OBJECT

public:
    /** The most suggestions the editor offers for one word. */
    static constexpr int kMaxSuggestions = 8;

    static SpellChecker &instance();
    ~SpellChecker() override;

    /** The folders searched for dictionaries; tests point them at a folder of their own. */
    static QStringList dictionaryFolders();
    static void setDictionaryFolders(const QStringList &folders);
    /** The personal word list (one word a line, UTF-8); tests move it. */
    static QString personalListFile();
    static void setPersonalListFile(const QString &path);

    /** The language names ("en_US") of every installed dictionary, sorted. */
    QStringList languages() const;
    /** The dictionary in use ("" when none is installed). */
    QString language();
    /** Uses another dictionary and remembers it; false when it is not installed. */
    bool setLanguage(const QString &language);

    bool isEnabled();
    void setEnabled(bool enabled);

    /** True when a dictionary is loaded and the word is in it, ignored or personal. */
    bool isCorrect(const QString &word);
    /** Up to kMaxSuggestions replacements, best first. */
    QStringList suggestions(const QString &word);
    /** Accepts the word for the rest of this run. */
    void ignoreAll(const QString &word);
    /** Accepts the word from now on and writes it to the personal list; false when that fails. */
    bool addToPersonal(const QString &word);

    /** Forgets the loaded dictionary, ignored words and settings read (tests start afresh). */
    void reset();

signals:
    /** The judgement of words may have changed: language, on/off, ignored or added words. */
    void changed();

private:
    SpellChecker() = default;
    void ensureLoaded();
    bool load(const QString &language);
    QString pickLanguage() const;
    QString pathOf(const QString &language) const;
    /** The word in the dictionary's encoding; false when that encoding cannot hold it. */
    bool encode(const QString &word, std::string &out) const;
    QString decode(const std::string &bytes) const;

    std::unique_ptr<Hunspell> m_hunspell;
    std::unique_ptr<QStringEncoder> m_encoder;
    std::unique_ptr<QStringDecoder> m_decoder;
    QString m_language;
    bool m_loaded = false;
    int m_enabled = -1; // -1: not read from the settings yet
    QSet<QString> m_ignored;
    QSet<QString> m_personal;
    // Most words of a note recur; a checked word is remembered until the judgement changes.
    QHash<QString, bool> m_known;
};
