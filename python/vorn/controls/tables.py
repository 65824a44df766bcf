"""Data tables: columns, rows and cells are small controls that configure the table. Sorting is
the app's job: a column's "sort" event says which column and direction the user asked for (the
table already shows the arrow), and the handler reorders ``rows``."""

from __future__ import annotations

from .base import Control

__all__ = ["DataTable", "DataColumn", "DataRow", "DataCell"]


class DataColumn(Control):
    """A column of a DataTable: its heading and whether the heading sorts."""

    type_name = "DataColumn"
    positional = "label"
    properties = {
        "label": "text or control (required)",
        "tooltip": 'text (or a dict with "message") shown while the pointer rests on the heading',
        "numeric": "bool: content aligned to the end", "heading_row_alignment": "MainAxisAlignment",
    }
    events = {"sort": 'Event: data is {"ci": column index, "asc": bool}; sort_column_index and '
                      "sort_ascending of the table are already written"}


class DataCell(Control):
    """A cell of a DataRow."""

    type_name = "DataCell"
    positional = "content"
    properties = {
        "content": "text or control (required)", "placeholder": "bool: drawn as placeholder text",
        "show_edit_icon": "bool: an edit icon after the content",
    }
    events = {"tap": "Event", "double_tap": "Event", "long_press": "Event", "tap_cancel": "Event",
              "tap_down": "Event: data is the tap position"}


class DataRow(Control):
    """A row of a DataTable: one cell per column."""

    type_name = "DataRow"
    positional = "cells"
    lists = ("cells",)
    properties = {
        "cells": "list of DataCell", "selected": "bool (the user's toggle is written here)",
        "color": "color or dict from ControlState",
    }
    events = {"select_change": "Event: data is the new selection (bool); makes the row selectable",
              "long_press": "Event"}


class DataTable(Control):
    """A Material data table; only the rows in view are drawn, so long tables stay quick."""

    type_name = "DataTable"
    lists = ("columns", "rows")
    properties = {
        "columns": "list of DataColumn", "rows": "list of DataRow",
        "sort_column_index": "int: the column with the sort arrow", "sort_ascending": "bool",
        "show_checkbox_column": "bool: check boxes on selectable rows",
        "bgcolor": "color", "border": "Border", "border_radius": "BorderRadius or number", "gradient": "Gradient",
        "horizontal_lines": "BorderSide between rows", "vertical_lines": "BorderSide between columns",
        "clip_behavior": "ClipBehavior", "column_spacing": "number", "horizontal_margin": "number",
        "checkbox_horizontal_margin": "number", "heading_row_height": "number", "data_row_min_height": "number",
        "data_row_max_height": "number", "heading_row_color": "color or dict from ControlState",
        "data_row_color": "color or dict from ControlState", "heading_text_style": "TextStyle",
        "data_text_style": "TextStyle", "divider_thickness": "number", "show_bottom_border": "bool",
    }
    events = {"select_all": "Event: data is the new state of the heading check box"}
