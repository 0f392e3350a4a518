# Settings dialog, extension query, vertical sync and the extensions window: real SDL events on
# the offscreen driver.
sv_add_test(dialog_tests
  dialog/SettingsDialogTest.cpp
  dialog/ExtensionsTest.cpp
)
target_link_libraries(dialog_tests PRIVATE demo)
