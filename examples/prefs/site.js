// Site defaults (corvane prefs --config site.js).  A config script runs in
// the store's global object, where the preference functions are PrefConfig's.
with (PrefConfig) {
  pref("browser.cache.disk.capacity", 8192);
  pref("browser.cache.memory.capacity", 1024);
  config("network.proxy.http", "proxy.corvane.example");
}
