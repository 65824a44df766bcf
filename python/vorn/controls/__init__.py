"""The typed control classes, one module per family of controls.

Every module of this package is imported here, in name order, and the names in its ``__all__``
are re-exported (and from there by ``vorn``). A family adds its classes by adding a module
(controls/<family>.py) that subclasses :class:`Control` and lists its classes in ``__all__``;
nothing else needs to change: the classes register themselves and the generated reference picks
them up.
"""

import importlib
import os

from .base import Control, InvokeError, WireError

__all__ = ["Control", "InvokeError", "WireError"]

for _module in sorted(name[:-3] for name in os.listdir(__path__[0]) if name.endswith(".py")):
    if _module == "base" or _module.startswith("_"):
        continue
    _loaded = importlib.import_module(f".{_module}", __name__)
    for _name in getattr(_loaded, "__all__", ()):
        globals()[_name] = getattr(_loaded, _name)
        __all__.append(_name)
