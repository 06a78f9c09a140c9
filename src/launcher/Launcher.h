#pragma once

#include <QString>

/**
 * BrixStart's work, done once after installation: point the main program's "LastProject" at the
 * example project in the user's documents folder, copying the installed example there when it is
 * missing, and start Brix18. Nothing is shown unless the setting cannot be written.
 */
class TLauncher
{
public:
    /** Where the launcher looks and what it starts; tests give their own. */
    struct Places
    {
        QString documents; // the user's documents folder
        QString example; // the folder holding the installed example project
        QString program; // the main program
    };

    /** The title the launcher's message box carries. */
    static QString Title();
    /** The places found the usual way: the freedesktop documents folder, the installed files. */
    static Places Installed();

    /** documents + "/My Brix files/Example project/Sampler.brx". */
    static QString ExampleProject(const QString &documents);
    /**
     * Copies the files of the example folder into the project's folder, leaving files that are
     * already there alone. The project file goes last, so that it appears only beside a complete
     * set of data files; false when any copy failed.
     */
    static bool CopyExample(const QString &exampleFolder, const QString &projectFile);

    /**
     * Writes "LastProject" and starts the main program through the shell service. When the
     * setting cannot be written the message box says so and nothing is started (false).
     */
    static bool Run(const Places &places);
};
