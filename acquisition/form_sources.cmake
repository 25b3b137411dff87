# The form's members of the acquisition subsystem.
target_sources(lp_form PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/form_stubs.cpp
)
