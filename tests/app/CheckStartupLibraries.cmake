# Fails when the program maps at start-up a library it loads only on first use: the web
# engine comes with the browser's library, Qt Multimedia and Qt Pdf with the media
# library, never with the executable; libcurl, libcrypto and PAM are opened by the
# platform on their first use, and Qt Network is not used at all. Reads the libraries the
# dynamic loader maps for the program, its own and theirs (ldd), without running it.
#
#   cmake -DPROGRAM=<duzive> -DMODULE=<duzive-browser.so> -DMEDIA_MODULE=<duzive-media.so>
#         -P CheckStartupLibraries.cmake
if(NOT PROGRAM OR NOT MODULE OR NOT MEDIA_MODULE)
  message(FATAL_ERROR "PROGRAM, MODULE and MEDIA_MODULE are required")
endif()

function(mapped_libraries file out)
  execute_process(COMMAND ldd "${file}" RESULT_VARIABLE result OUTPUT_VARIABLE listing ERROR_VARIABLE listing)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "ldd ${file} failed:\n${listing}")
  endif()
  set(${out} "${listing}" PARENT_SCOPE)
endfunction()

mapped_libraries("${PROGRAM}" program)
if(program MATCHES "libQt6WebEngine[A-Za-z]*\\.so")
  message(FATAL_ERROR "${PROGRAM} maps the web engine at start-up:\n${program}")
endif()
if(program MATCHES "libQt6(Multimedia|Pdf)[A-Za-z]*\\.so")
  message(FATAL_ERROR "${PROGRAM} maps Qt Multimedia or Qt Pdf at start-up:\n${program}")
endif()
if(program MATCHES "lib(curl|crypto|ssl|pam|Qt6Network)\\.so")
  message(FATAL_ERROR "${PROGRAM} maps libcurl, OpenSSL, PAM or Qt Network at start-up:\n${program}")
endif()
# The check means something only while the browser's library does bring the web engine.
mapped_libraries("${MODULE}" module)
if(NOT module MATCHES "libQt6WebEngineWidgets\\.so")
  message(FATAL_ERROR "${MODULE} does not bring the web engine:\n${module}")
endif()
mapped_libraries("${MEDIA_MODULE}" media)
if(NOT media MATCHES "libQt6Multimedia\\.so" OR NOT media MATCHES "libQt6PdfWidgets\\.so")
  message(FATAL_ERROR "${MEDIA_MODULE} does not bring Qt Multimedia and Qt Pdf:\n${media}")
endif()
