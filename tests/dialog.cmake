# Settings dialog, extension query, vertical sync and the extensions window: real SDL events on
# the offscreen driver.
sv_add_test(dialog_tests
  dialog/SettingsDialogTest.cpp
  dialog/ExtensionsTest.cpp
)
target_link_libraries(dialog_tests PRIVATE demo)

# The dialog on a real X server (each run starts its own Xvfb); wm-close comes with the window
# layer's end-to-end tests.
foreach(mode ok escape close fullscreen)
  add_test(NAME e2e_dialog_${mode}
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/dialog.sh ${mode} $<TARGET_FILE:shadow-volumes>
            $<TARGET_FILE:wm-close>
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  set_tests_properties(e2e_dialog_${mode} PROPERTIES TIMEOUT 90)
endforeach()
