# SPDX-License-Identifier: MIT
# A first build in far less time: each source spends more time parsing the standard library's and
# Qt's headers than compiling our code, so each of the program's libraries is compiled in one
# piece. The tests build without this, so a missing include still shows there.
option(LASERPOWER_QUICK_BUILD "Compile each of the program's libraries in one piece" OFF)
if(LASERPOWER_QUICK_BUILD)
    set_target_properties(lp_platform_core lp_platform_widgets lp_link lp_acquisition
        lp_calibration lp_export lp_meter lp_meter_web lp_app_shared lp_cli lp_form laserpower
        lp_sim laserpower-meter-sim icon_render
        PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
endif()
