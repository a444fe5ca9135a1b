#pragma once
// Saved files get the permissions that any new file of the user gets: read and write for those
// the user's umask lets in. The engine writes some forms of a page (a web archive) readable by
// the owner alone, and other forms as the umask says.
#include <QString>

// Gives the file at path, or the folder at path with everything in it, those permissions.
void applyUserFilePermissions(const QString &path);
