package basis.applet;

/* The browser's applet security manager as the tests stand it in: it
 * trusts a class whose first principal is "trusted". */
public class AppletSecurity extends sd.Manager {
    public boolean assessTrust(Object[] principals) {
        return principals != null && principals.length > 0 && "trusted".equals(principals[0]);
    }
}
