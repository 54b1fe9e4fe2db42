# The version block of our own programs and libraries, written at build time by the tool
# qor-versionblock (components/CMakeLists.txt).

# qor_add_version_block(TARGET target
#     [VERSION 5.0.0]            one to four numbers; default: the top-level project's version
#     [PRODUCT_VERSION 5.0.0]    default: VERSION
#     COMPANY text DESCRIPTION text PRODUCT text
#     [INTERNAL_NAME text]       default: the target's name
#     [ORIGINAL_FILENAME text]   default: the target's file name
#     [COPYRIGHT text] [TRADEMARKS text] [COMMENTS text]
#     [LANGUAGE 0416] [CODEPAGE 04E4])   translation, hexadecimal; default Portuguese (Brazil), 1252
#
# Links into the target a Windows version block (VS_VERSIONINFO) in an ELF section of its own,
# ".qorver", made at build time, so that QorFileVersion and VersionInfo read our binaries as
# they read a Windows executable. Call it in the directory that defines the target.
function(qor_add_version_block)
  cmake_parse_arguments(V ""
    "TARGET;VERSION;PRODUCT_VERSION;COMPANY;DESCRIPTION;PRODUCT;INTERNAL_NAME;ORIGINAL_FILENAME;COPYRIGHT;TRADEMARKS;COMMENTS;LANGUAGE;CODEPAGE"
    "" ${ARGN})
  if(NOT V_TARGET OR NOT TARGET ${V_TARGET})
    message(FATAL_ERROR "qor_add_version_block: TARGET must name an existing target")
  endif()
  if(V_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "qor_add_version_block: unknown arguments ${V_UNPARSED_ARGUMENTS}")
  endif()
  foreach(required COMPANY DESCRIPTION PRODUCT)
    if(NOT DEFINED V_${required})
      message(FATAL_ERROR "qor_add_version_block: ${required} is required")
    endif()
  endforeach()
  if(NOT V_VERSION)
    set(V_VERSION ${CMAKE_PROJECT_VERSION})
  endif()
  if(NOT V_PRODUCT_VERSION)
    set(V_PRODUCT_VERSION ${V_VERSION})
  endif()
  # Four parts, as the version block keeps them: 5.0.0 -> 5.0.0.0.
  foreach(kind VERSION PRODUCT_VERSION)
    if(NOT V_${kind} MATCHES "^[0-9]+(\\.[0-9]+)?(\\.[0-9]+)?(\\.[0-9]+)?$")
      message(FATAL_ERROR "qor_add_version_block: ${kind} '${V_${kind}}' is not one to four numbers")
    endif()
    string(REPLACE "." ";" parts "${V_${kind}}")
    list(LENGTH parts n)
    while(n LESS 4)
      list(APPEND parts 0)
      math(EXPR n "${n} + 1")
    endwhile()
    list(JOIN parts "." V_${kind})
  endforeach()

  get_target_property(type ${V_TARGET} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(file_type app)
    set(suffix "${CMAKE_EXECUTABLE_SUFFIX}")
    set(prefix "")
  elseif(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
    set(file_type dll)
    set(suffix "${CMAKE_SHARED_LIBRARY_SUFFIX}")
    set(prefix "${CMAKE_SHARED_LIBRARY_PREFIX}")
  else()
    message(FATAL_ERROR "qor_add_version_block: ${V_TARGET} is neither a program nor a shared library")
  endif()
  if(NOT DEFINED V_INTERNAL_NAME)
    set(V_INTERNAL_NAME ${V_TARGET})
  endif()
  if(NOT DEFINED V_ORIGINAL_FILENAME)
    get_target_property(output_name ${V_TARGET} OUTPUT_NAME)
    if(NOT output_name)
      set(output_name ${V_TARGET})
    endif()
    set(V_ORIGINAL_FILENAME "${prefix}${output_name}${suffix}")
  endif()
  if(NOT V_LANGUAGE)
    set(V_LANGUAGE 0416)
  endif()
  if(NOT V_CODEPAGE)
    set(V_CODEPAGE 04E4)
  endif()

  set(strings)
  foreach(pair
      "CompanyName|COMPANY" "FileDescription|DESCRIPTION" "InternalName|INTERNAL_NAME"
      "LegalCopyright|COPYRIGHT" "LegalTrademarks|TRADEMARKS" "OriginalFilename|ORIGINAL_FILENAME"
      "ProductName|PRODUCT" "Comments|COMMENTS")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 key)
    list(GET pair 1 arg)
    if(NOT "${V_${arg}}" STREQUAL "")
      list(APPEND strings --string "${key}=${V_${arg}}")
    endif()
  endforeach()
  list(APPEND strings --string "FileVersion=${V_VERSION}" --string "ProductVersion=${V_PRODUCT_VERSION}")

  set(out ${CMAKE_CURRENT_BINARY_DIR}/${V_TARGET}_qorver.c)
  add_custom_command(OUTPUT ${out}
    COMMAND qor-versionblock --output ${out}
            --file-version ${V_VERSION} --product-version ${V_PRODUCT_VERSION}
            --file-type ${file_type} --translation ${V_LANGUAGE} ${V_CODEPAGE}
            ${strings}
    DEPENDS qor-versionblock
    COMMENT "Version block ${V_VERSION} of ${V_TARGET}"
    VERBATIM)
  target_sources(${V_TARGET} PRIVATE ${out})
endfunction()
