# The form's members of the acquisition subsystem.
target_sources(lp_form PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/readouts_display.cpp
    ${CMAKE_CURRENT_LIST_DIR}/recording.cpp
    ${CMAKE_CURRENT_LIST_DIR}/run_control.cpp
    ${CMAKE_CURRENT_LIST_DIR}/settings_handlers.cpp
)
