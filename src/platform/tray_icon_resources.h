// The icon resources that kestavo.exe carries (see packaging/windows/kestavo.rc), shared
// by the resource script and the notification-area icon. Plain macros: the resource
// compiler reads this file too.
#ifndef KESTAVO_PLATFORM_TRAY_ICON_RESOURCES_H_
#define KESTAVO_PLATFORM_TRAY_ICON_RESOURCES_H_

// The program's own icon (Explorer, Start menu) is the Running one.
#define KESTAVO_ICON_RUNNING 129
#define KESTAVO_ICON_STOPPED 130
#define KESTAVO_ICON_FAULT 132

#endif  // KESTAVO_PLATFORM_TRAY_ICON_RESOURCES_H_
