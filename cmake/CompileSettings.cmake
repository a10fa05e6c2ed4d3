# The compile settings every target of the project uses: the language level,
# the warnings (errors by default on GCC and Clang, so a new warning stops the
# build), Qt's stricter API and, when asked for, the sanitizers.
# Each target links hvq_compile_settings PRIVATE; nothing is set directory-wide.

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(hvq_warnings_as_errors_default ON)
else()
  set(hvq_warnings_as_errors_default OFF)
endif()
option(HVQ_WARNINGS_AS_ERRORS "Treat compiler warnings as errors" ${hvq_warnings_as_errors_default})

add_library(hvq_compile_settings INTERFACE)
target_compile_features(hvq_compile_settings INTERFACE cxx_std_20)
target_compile_options(hvq_compile_settings INTERFACE -Wall -Wextra -Wpedantic
  $<$<BOOL:${HVQ_WARNINGS_AS_ERRORS}>:-Werror>)
# Qt's plain keywords (signals, slots, emit) stay off: they clash with other
# libraries' names. Java-style iterators, implicit QUrl from a string and
# narrowing conversions between connected signals and slots are refused.
target_compile_definitions(hvq_compile_settings INTERFACE
  QT_NO_KEYWORDS
  QT_NO_JAVA_STYLE_ITERATORS
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
if(HVQ_SANITIZE)
  target_compile_options(hvq_compile_settings INTERFACE -fsanitize=address,undefined
    -fno-omit-frame-pointer)
  target_link_options(hvq_compile_settings INTERFACE -fsanitize=address,undefined)
endif()
