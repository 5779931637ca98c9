// The administrator's locks, sealed into a lock file with preflock.  Like a
// config script it runs in the global object.
PrefConfig.lockPref("browser.startup.homepage", "http://intranet.corvane.example/");
