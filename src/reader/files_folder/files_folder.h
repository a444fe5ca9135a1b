#pragma once
// The folder a run keeps its files in ("config.ini", "temp.htm") and the folders it looks in for
// "skin.sui". A copy whose own folder can be written keeps everything beside itself; a copy
// installed where its user cannot write keeps them in the user's configuration folder.
#include <QString>
#include <QStringList>

// The parts of the environment the choice depends on.
struct UserEnvironment {
    QString xdgConfigHome; // $XDG_CONFIG_HOME; used only when it is an absolute path
    QString home;          // the user's home folder

    // $XDG_CONFIG_HOME and $HOME, or the account's home folder when $HOME is unset or relative.
    static UserEnvironment fromProcess();
};

struct FilesFolder {
    QString dir;          // where config.ini and temp.htm are read and written; ends in '/'
    QStringList skinDirs; // where skin.sui is looked for, first match wins; each ends in '/'
};

// True when this process can create a file in the folder. It is tried, not derived from the
// permission bits: those say nothing about root, access lists or read-only mounts.
bool canCreateFileIn(const QString &dir);

// The choice itself, for a program folder (ending in '/') that can or cannot be written: that
// folder, or $XDG_CONFIG_HOME/lumora/ (~/.config/lumora/ without an absolute $XDG_CONFIG_HOME).
// Without a home folder either, the program folder.
FilesFolder filesFolderFor(const QString &programDir, bool programDirWritable, const UserEnvironment &env);

// The choice for this process: tries the program folder and, when the user's folder is chosen,
// creates it (and any missing parent, private to the user) if it is not there yet.
FilesFolder chooseFilesFolder(const QString &programDir);

// The first "skin.sui" that is a file in the folder's skin folders, or an empty string.
QString findSkinFile(const FilesFolder &folder);
