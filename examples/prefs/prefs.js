// Corvane User Preferences
// This is a generated file!  Do not edit.

user_pref("browser.cache.disk.capacity", 4096);
user_pref("browser.startup.homepage", "http://www.corvane.example/");
user_pref("mail.check_new", false);
