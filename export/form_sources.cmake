# The form's members of the export subsystem.
target_sources(lp_form PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/journal_commands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/save_commands.cpp
)
