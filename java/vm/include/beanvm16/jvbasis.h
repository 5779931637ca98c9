/*
 * jvbasis.h: the classes of the class library's own package that natives
 * name, each written once.
 *
 * The class library keeps the classes the natives reach beside java.* in a
 * package of its own (basis.*: the toolkit's peers, the image and font
 * classes, the character converters, the applet security manager).  The
 * VM, the core class natives and the toolkit look them up, read their
 * fields and hand their names to Java only through the names below, so
 * the package's name is JV_BASIS_PACKAGE alone.  Names are in the slash
 * form of class lookups; JV_DESCRIPTOR makes a field descriptor of one,
 * and the few names Java reads as class names in its own dotted form
 * (system properties) are written with JV_BASIS_DOTTED.  The native tables
 * (jvnatives.tbl, the toolkit's awtnatives.tbl) name the classes of their
 * rows themselves.
 */
#ifndef BEANVM16_JVBASIS_H
#define BEANVM16_JVBASIS_H

#define JV_BASIS_PACKAGE "basis"
#define JV_BASIS_CLASS(path) JV_BASIS_PACKAGE "/" path
#define JV_BASIS_DOTTED(name) JV_BASIS_PACKAGE "." name
#define JV_DESCRIPTOR(className) "L" className ";"

/* basis.applet: the browser's security manager. */
#define JV_APPLET_SECURITY JV_BASIS_CLASS("applet/AppletSecurity")

/* basis.io: the character converters, found by encoding name after the
 * prefixes (CharToByte8859_1, ByteToCharCp1252 ...). */
#define JV_BYTE_TO_CHAR_CONVERTER JV_BASIS_CLASS("io/ByteToCharConverter")
#define JV_CHAR_TO_BYTE_CONVERTER JV_BASIS_CLASS("io/CharToByteConverter")
#define JV_CHAR_TO_BYTE_PREFIX JV_BASIS_CLASS("io/CharToByte")
#define JV_CONVERTER_PACKAGE_DOTTED JV_BASIS_DOTTED("io")

/* basis.awt and basis.awt.image: the peer root and the image classes. */
#define JV_OBJECT_PEER JV_BASIS_CLASS("awt/ObjectPeer")
#define JV_IMAGE_REPRESENTATION JV_BASIS_CLASS("awt/image/ImageRepresentation")
#define JV_OFFSCREEN_IMAGE_SOURCE JV_BASIS_CLASS("awt/image/OffScreenImageSource")

/* basis.awt.windows: the toolkit's peers and its graphics and font classes. */
#define JV_WCOMPONENT_PEER JV_BASIS_CLASS("awt/windows/WComponentPeer")
#define JV_WCONTAINER_PEER JV_BASIS_CLASS("awt/windows/WContainerPeer")
#define JV_WMENUBAR_PEER JV_BASIS_CLASS("awt/windows/WMenuBarPeer")
#define JV_WMENU_PEER JV_BASIS_CLASS("awt/windows/WMenuPeer")
#define JV_WMENUITEM_PEER JV_BASIS_CLASS("awt/windows/WMenuItemPeer")
#define JV_WGRAPHICS JV_BASIS_CLASS("awt/windows/WGraphics")
#define JV_WFONT_METRICS JV_BASIS_CLASS("awt/windows/WFontMetrics")
#define JV_WDRAWING_SURFACE_INFO JV_BASIS_CLASS("awt/windows/WDrawingSurfaceInfo")
#define JV_WTOOLKIT_DOTTED JV_BASIS_DOTTED("awt.windows.WToolkit")
#define JV_WAPPLET_HOST_TOOLKIT_DOTTED JV_BASIS_DOTTED("awt.windows.WAppletHostToolkit")

#endif
