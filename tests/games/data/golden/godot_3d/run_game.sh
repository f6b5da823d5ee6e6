#!/bin/bash
godot project.godot
