# Qt 6 for the platform kit and the public layer (Debian: qt6-base-dev, qt6-svg-dev). Every folder that
# builds against Qt includes this: Qt's variables (its version for moc and rcc) are per folder, its
# targets global.
find_package(Qt6 REQUIRED COMPONENTS Widgets Svg Test GLOBAL)
