# The ads layer draws its overlay with the interface's font and takes input, and asks the network
# side whether the device is online.
target_link_libraries(engine_ads PUBLIC engine_ui engine_input engine_net)
