#ifndef INITIAL_MOUNTS_H
#define INITIAL_MOUNTS_H

// The file system mounts of start-up, in the order the engine main makes
// them: first MountInitialFilesystems (before the log and the preferences),
// then MountStartupFilesystems (once the preferences exist).

#include "core/global.h"

// The base folder (host path, written to) at "/", its encrypted packages
// ("CryptPackages") at "/Packages" and memory at "/@mem". A non-empty
// sProgramDir (the installed, read-only data) is served behind the base.
void MountInitialFilesystems( const CStdString &sBaseDir, const CStdString &sProgramDir = "" );

// The folders of "AdditionalFolders" (at "/") and "AdditionalSongFolders"
// (at "/Songs"), the packages under "Packages/", the patch data, then the
// mount table into the log.
void MountStartupFilesystems();
// The host folder mounted at "/" (with a trailing slash; empty before
// MountInitialFilesystems).
const CStdString &GetBaseDir();

// Every "*.zip" and "*.jxzip" file in the folder (and its subfolders with
// bRecurse) at "/".
void MountPackages( const CStdString &sFolder, bool bRecurse );
// "Data/patch/patch/" read-only at "/", else the encrypted
// "Data/patch/patch.zip" through "/Patch".
void MountPatchData();
void LogMountPoints();

#endif
