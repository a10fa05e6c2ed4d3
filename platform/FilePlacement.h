#pragma once

#include <QString>

namespace hvq
{

// Where this run finds its read-only files and its database.
//
// Portable (the build tree, a copied program folder): everything lives in
// the executable's folder, the database beside it. Installed (the
// executable in a bin/ folder with ../share/hvq beside it): the read-only
// files come from share/hvq/, the database from the user's data folder,
// where the delivered empty one is copied at first start.
struct FilePlacement {
    QString programPath;       // read-only run-time files, with a trailing '/'
    QString databaseFile;      // the database this run opens
    QString deliveredDatabase; // the empty one copied at first start; empty when portable
    bool installed() const { return !deliveredDatabase.isEmpty(); }
};

// The placement for an executable in executableFolder; dataHome is
// $XDG_DATA_HOME (or its default). A folder that already holds the database
// stays portable, so a program folder copied into an installed-looking tree
// keeps its data.
FilePlacement placeFiles(const QString &executableFolder, const QString &dataHome);

// Everything in `folder`, the database beside the program's files.
FilePlacement portablePlacement(const QString &folder);

// The placement of this process: its executable's folder and the user's
// data folder.
FilePlacement currentFilePlacement();

// Installed: copies the delivered database to the data folder when no
// database is there yet; an existing one is never touched. Throws Error
// naming the file and the reason when the folder cannot be made or the
// copy fails (nothing half-written is left behind). Portable: does nothing.
void provideDatabase(const FilePlacement &placement);

} // namespace hvq
