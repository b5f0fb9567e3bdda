add_fuzz_target(fuzz_provision_recipe ${CMAKE_CURRENT_LIST_DIR}/fuzz_provision_recipe.cpp provision)
add_fuzz_target(fuzz_fleet_campaign ${CMAKE_CURRENT_LIST_DIR}/fuzz_fleet_campaign.cpp provision)
