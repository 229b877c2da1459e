# The language tests read the build's catalogs and open its dates module;
# the locale date tests call ICU directly as their reference.
add_dependencies(page_words_test velm_catalogs)
add_dependencies(locale_dates_test velm-dates)
target_link_libraries(locale_dates_test PRIVATE ICU::i18n ICU::uc)
# The catalog template holds every message of the sources, and the catalogs
# pass msgfmt --check; German and French translate every message.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
add_test(NAME catalogs
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/catalogs.py
                 --source ${PROJECT_SOURCE_DIR} --complete de,fr)
add_dependencies(locale_pages_test velm)
target_link_libraries(locale_pages_test PRIVATE ICU::i18n ICU::uc)
