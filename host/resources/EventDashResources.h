// The compiled-in Qt resources of the client and its modules (style sheets, images, language
// files).
#pragma once

#if defined(EVENTDASH_RESOURCES_LIBRARY)
#define EVENTDASH_RESOURCES_EXPORT __attribute__((visibility("default")))
#else
#define EVENTDASH_RESOURCES_EXPORT
#endif

namespace EventDashResources {

// Resource paths that the client relies on.
inline constexpr const char kClientStyleSheet[] = ":/Tarnel/Qss/Client.qss";
inline constexpr const char kLoadingGif[] =
    ":/Tarnel/Dialog/Images/Public/Control/Dialog/Loading.gif";
inline constexpr const char kClientIcon[] = ":/Tarnel/Images/ClientIcon.png";
inline constexpr const char kFrameConfigIcon[] = ":/Tarnel/Images/Frame/Config.png";
inline constexpr const char kFrameMinimumIcon[] = ":/Tarnel/Images/Frame/Minimum.png";
inline constexpr const char kFrameMaximumIcon[] = ":/Tarnel/Images/Frame/Maximum.png";
inline constexpr const char kFrameRestoreIcon[] = ":/Tarnel/Images/Frame/Restore.png";
inline constexpr const char kFrameCloseIcon[] = ":/Tarnel/Images/Frame/Close.png";

// The resources register themselves when the library is loaded; calling this from the program
// keeps the linker from dropping a library nothing else refers to. True when they are present.
EVENTDASH_RESOURCES_EXPORT bool ensureRegistered();

} // namespace EventDashResources
