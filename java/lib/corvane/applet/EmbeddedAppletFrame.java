package corvane.applet;

import java.awt.Frame;

/*
 * The frame an applet lives in inside a page.  The browser shell makes it
 * with the address of the page's frame record, which it owns: the
 * record's state says whether the page's window is ready and the record
 * names that window.  The toolkit reads the address by position (byte 100
 * of the body, after the frame's fields and four of its own; it checks the
 * offset when it starts) and makes the frame a
 * child of the page's window, shown only while the page is ready; the
 * frame's events go to the applet's side.
 */
public class EmbeddedAppletFrame extends Frame {
    AppletPeer applet;
    String documentURL;
    String codeBase;
    int pageWidth;
    int frameInfo;
    int pageHeight;

    public EmbeddedAppletFrame(AppletPeer applet, String documentURL, String codeBase, int width, int height,
                               int frameInfo) {
        this.applet = applet;
        this.documentURL = documentURL;
        this.codeBase = codeBase;
        this.pageWidth = width;
        this.pageHeight = height;
        this.frameInfo = frameInfo;
        resize(width, height);
    }

    public AppletPeer getAppletPeer() { return applet; }

    public String getDocumentURL() { return documentURL; }

    public String getCodeBase() { return codeBase; }

    /* The place the page gives the applet. */
    public int getPageWidth() { return pageWidth; }

    public int getPageHeight() { return pageHeight; }
}
