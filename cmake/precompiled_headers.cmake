# SPDX-License-Identifier: MIT
# Each of our sources spends most of its compile time parsing the standard library's and Qt's
# headers (about 130,000 lines for a file of the meter layer), so each target parses them once,
# as a precompiled header. Only the libraries' headers go in: ours stay out, so that a file that
# forgets to include one of our headers still fails to build.
set(laserpower_standard_headers
    <algorithm> <array> <chrono> <cmath> <cstdint> <functional> <map> <memory> <optional>
    <string> <string_view> <utility> <variant> <vector>)
set(laserpower_core_headers ${laserpower_standard_headers}
    <QByteArray> <QDateTime> <QDir> <QFile> <QObject> <QString> <QTimer>)
set(laserpower_serial_headers ${laserpower_core_headers} <QSerialPort>)
set(laserpower_network_headers ${laserpower_serial_headers}
    <QJsonDocument> <QJsonObject> <QLocalServer> <QLocalSocket>)
set(laserpower_widget_headers ${laserpower_core_headers} <qcustomplot.h>)

function(laserpower_precompile headers)
    foreach(target IN LISTS ARGN)
        target_precompile_headers(${target} PRIVATE ${${headers}})
        target_compile_options(${target} PRIVATE -Winvalid-pch)
    endforeach()
endfunction()

# Making a precompiled header costs about what compiling four of our files does, so libraries of a
# layer above take the one of the layer below as it is rather than make their own, as the programs
# of a source or two that use the window take the window's library's, which brings in all of the
# window. A header a file cannot use is a warning (-Winvalid-pch), not a silent parse of everything.
function(laserpower_reuse_precompiled donor)
    foreach(target IN LISTS ARGN)
        target_precompile_headers(${target} REUSE_FROM ${donor})
        target_compile_options(${target} PRIVATE -Winvalid-pch)
    endforeach()
endfunction()

# A library compiled in one piece parses the headers of its own Qt modules once anyway, and a
# precompiled header of the whole window (350 MB) costs three times what that one piece does; but
# the standard library's and Qt Core's headers, two seconds of each piece, are precompiled once for
# all of them. The programs are left out: they are compiled position-independent for an executable,
# which a library's precompiled header does not fit.
if(LASERPOWER_QUICK_BUILD)
    add_library(lp_shared_headers OBJECT cmake/no_code.cpp)
    target_link_libraries(lp_shared_headers PRIVATE Qt6::Core)
    laserpower_precompile(laserpower_core_headers lp_shared_headers)
    set_property(TARGET lp_form PROPERTY PRECOMPILE_HEADERS)
    laserpower_reuse_precompiled(lp_shared_headers lp_platform_core lp_platform_widgets lp_link
        lp_acquisition lp_calibration lp_export lp_meter lp_meter_web lp_app_shared lp_cli lp_form)
else()
    laserpower_precompile(laserpower_core_headers lp_platform_core)
    laserpower_precompile(laserpower_standard_headers lp_sim)
    laserpower_precompile(laserpower_serial_headers lp_link)
    laserpower_reuse_precompiled(lp_link lp_acquisition lp_calibration lp_export)
    laserpower_precompile(laserpower_network_headers lp_meter)
    laserpower_reuse_precompiled(lp_meter lp_meter_web lp_app_shared lp_cli)
    laserpower_precompile(laserpower_widget_headers lp_platform_widgets)
    laserpower_reuse_precompiled(lp_form laserpower laserpower-screenshots)
endif()

if(NOT LASERPOWER_QUICK_BUILD)
    if(TARGET port_holder)
        laserpower_reuse_precompiled(lp_form port_holder)
    endif()
    if(TARGET idle_bench)
        get_property(benchmarks DIRECTORY bench PROPERTY BUILDSYSTEM_TARGETS)
        laserpower_reuse_precompiled(lp_form ${benchmarks})
    endif()
endif()
