#pragma once
// The install folder made safe to write into before anything is unpacked.

// Makes sure nobody but the installing user (and the machine's
// administrators) decides what the install folder holds while the product is
// unpacked into it:
//  - the folder at the drive root on the install path ("C:\\Zorvane软件")
//    and the install folder must not be links or junctions, nor owned by
//    another user;
//  - a folder at a drive root that this creates gets its own protected
//    permissions (full control for the installing user, SYSTEM and
//    Administrators, read and execute for Users, nothing inherited);
//  - every missing folder of the path is created, and the two folders are
//    held open, so that neither can be renamed, removed or replaced by a
//    link until releaseInstallFolder.
// False when the folder must not be written into or cannot be made; nothing
// is then left created.
bool claimInstallFolder(const wchar_t* installFolder);

// Lets the folders go. `removeCreated`: the folders that claimInstallFolder
// created are removed again when they are empty (after a failed run).
void releaseInstallFolder(bool removeCreated);

// The permissions given to a folder created at a drive root: a self-relative
// security descriptor whose DACL is protected (nothing inherited from the
// root) and gives full control to the installing user, SYSTEM and
// Administrators, read and execute to Users, each inherited by what the
// folder holds. LocalFree releases it; null on failure.
void* newProtectedFolderDescriptor();
