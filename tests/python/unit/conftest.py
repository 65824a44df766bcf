import os
import sys

# The library and the test helpers, importable without installing anything.
sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "python"))
sys.path.insert(0, os.path.dirname(__file__))
