# Run at install time: the service's systemd unit and environment file, whose paths depend on
# the prefix the install goes to (cmake --install --prefix, or /usr for the Debian package).
# The environment file goes to /etc/default under /usr, else to PREFIX/etc/default.
# In: ZENDREL_UNIT_TEMPLATE, ZENDREL_DEFAULTS_FILE, ZENDREL_BINDIR.
if(CMAKE_INSTALL_PREFIX MATCHES "^/usr/?$")
  set(etc /etc)
else()
  set(etc ${CMAKE_INSTALL_PREFIX}/etc)
endif()
set(ZENDREL_SERVICE_BIN ${CMAKE_INSTALL_PREFIX}/${ZENDREL_BINDIR}/zendrel-service)
set(ZENDREL_SERVICE_DEFAULTS ${etc}/default/zendrel-service)

string(RANDOM LENGTH 10 tag)
set(work /tmp/zendrel-unit-${tag})
configure_file(${ZENDREL_UNIT_TEMPLATE} ${work}/zendrel-service.service @ONLY)
file(INSTALL DESTINATION ${CMAKE_INSTALL_PREFIX}/lib/systemd/system TYPE FILE
     FILES ${work}/zendrel-service.service)
file(REMOVE_RECURSE ${work})
file(INSTALL DESTINATION ${etc}/default TYPE FILE RENAME zendrel-service
     FILES ${ZENDREL_DEFAULTS_FILE})
