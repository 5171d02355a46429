// The identifiers of the Windows program's resources (quivella.rc), shared with the code that
// loads them.
#ifndef QUIVELLA_RESOURCES_WINDOWS_RESOURCE_IDS_H
#define QUIVELLA_RESOURCES_WINDOWS_RESOURCE_IDS_H

// The application icon: the lowest icon identifier, which Explorer shows for the file.
#define QUIVELLA_ICON 1
// The window's background picture, the JPEG file as RCDATA.
#define QUIVELLA_BACKGROUND 101

#endif
