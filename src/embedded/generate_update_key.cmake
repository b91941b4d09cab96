# Makes the local profile's test update key pair (no password) with the signing tool:
#   cmake -DMINISIGN=<tool> -DKEY_DIR=<dir> -P generate_update_key.cmake
# The embedded setting is the base64 of the public-key file and must be 152 characters; the tool
# writes the key id without leading zeros, so a rare id makes a shorter file: such a pair is
# thrown away and made again.
set(public_key ${KEY_DIR}/update.pub)
set(secret_key ${KEY_DIR}/update.key)
file(MAKE_DIRECTORY ${KEY_DIR})
foreach(attempt RANGE 1 8)
  file(REMOVE ${public_key} ${secret_key})
  execute_process(
    COMMAND ${MINISIGN} -G -W -p ${public_key} -s ${secret_key}
    RESULT_VARIABLE status
    OUTPUT_QUIET ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "minisign could not make the update key: ${error}")
  endif()
  file(SIZE ${public_key} size)
  # 112 or 113 bytes encode to exactly 152 base64 characters.
  if(size EQUAL 112 OR size EQUAL 113)
    return()
  endif()
endforeach()
file(REMOVE ${public_key} ${secret_key})
message(FATAL_ERROR "minisign made no update key of the expected size")
