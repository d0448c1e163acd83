# What `cmake --install` puts under the prefix: the programs in bin, the
# translator modules in lib/ztmac (under the names ztmac looks for, and
# their own), the translator list and the sample volumes in share/ztmac,
# the man pages, the shell completion and the README.

foreach(p ztmac zt macpartner ztconv)
  if(TARGET ${p})
    install(TARGETS ${p} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
foreach(p wp3read wp3write txtread txtwrite rtfwrite wpdread)
  if(TARGET ${p})
    install(TARGETS ${p} RUNTIME DESTINATION ${ZTMAC_MODULE_DIR})
  endif()
endforeach()

install(FILES ${CMAKE_SOURCE_DIR}/config/CONFIG.ZTM DESTINATION ${ZTMAC_DATA_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/demo/mac ${CMAKE_SOURCE_DIR}/demo/pc
        DESTINATION ${ZTMAC_DATA_DIR}/demo)

file(GLOB ztmac_man_pages CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/man/*.1)
install(FILES ${ztmac_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/completion/zt
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
