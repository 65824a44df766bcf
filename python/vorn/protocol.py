"""Message actions and patch operation codes of the wire protocol.

Every message is a two-element array: the action number and a body map.
"""

import enum


class Action(enum.IntEnum):
    REGISTER_CLIENT = 1
    PATCH_CONTROL = 2
    CONTROL_EVENT = 3
    UPDATE_CONTROL = 4
    INVOKE_METHOD = 5
    SESSION_CRASHED = 6


class Op(enum.IntEnum):
    REPLACE = 0
    ADD = 1
    REMOVE = 2
    MOVE = 3


def message(action: Action, body: dict) -> list:
    return [int(action), body]
