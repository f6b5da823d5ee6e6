extends Node3D
## AI Game Studio — extend with levels, enemies, scoring


func _ready() -> void:
	print("Space Race loaded — genre: space exploration")
