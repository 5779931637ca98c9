// Corvane User Preferences
user_pref("browser.startup.homepage", "http://www.corvane.example/");
user_pref("browser.startup.page", nosuch);
