extends Node3D
## AI Game Studio — extend with levels, enemies, scoring


func _ready() -> void:
	print("__DISPLAY_STR__ loaded — genre: __GENRE_STR__")
