# Qt 6 for the platform kit and the public layer (Debian: qt6-base-dev, qt6-svg-dev). A folder that
# includes this builds its targets with moc. The targets are global: the first folder to include this
# file finds Qt for all.
include_guard(GLOBAL)
find_package(Qt6 REQUIRED COMPONENTS Widgets Svg Test GLOBAL)
