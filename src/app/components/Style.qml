pragma Singleton
import QtQuick
import Ringfolio

// Shared look: the global text scale and the colours and text sizes of the green Material theme.
QtObject {
    // Every explicit text size is multiplied by this (fontSize 14 = factor 1).
    readonly property real textScale: AppProvider.fontSize / 14

    function sp(size) { return size * textScale }

    // Colour scheme derived from the seed green 0xFF4CAF50.
    readonly property color seed: "#4CAF50"
    readonly property color primary: "#006E1C"
    readonly property color colorOnPrimary: "#FFFFFF"
    readonly property color primaryContainer: "#94F990"
    readonly property color colorOnPrimaryContainer: "#002204"
    readonly property color secondary: "#52634F"
    readonly property color secondaryContainer: "#D5E8CF"
    readonly property color colorOnSecondaryContainer: "#101F10"
    readonly property color surface: "#FCFDF6"
    readonly property color surfaceTint: "#F1F5EC"
    readonly property color colorOnSurface: "#1A1C19"
    readonly property color colorOnSurfaceVariant: "#424940"
    readonly property color outline: "#72796F"
    readonly property color outlineVariant: "#C2C9BD"
    readonly property color error: "#BA1A1A"
    readonly property color errorContainer: "#FFDAD6"
    readonly property color colorOnErrorContainer: "#410002"

    readonly property color grey: "#9E9E9E"
    readonly property color grey200: "#EEEEEE"
    readonly property color grey600: "#757575"

    readonly property color success: "#388E3C"
    readonly property color failure: "#D32F2F"
    readonly property color partial: "#EF6C00"

    // Text sizes of the Material type scale, unscaled.
    readonly property real titleLarge: 22
    readonly property real titleMedium: 16
    readonly property real titleSmall: 14
    readonly property real bodyLarge: 16
    readonly property real bodyMedium: 14
    readonly property real bodySmall: 12
    readonly property real headlineSmall: 24
}
