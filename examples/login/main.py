"""A login form: the fields hold what the user typed (the client writes each edit into the field
before the "change" event arrives), Enter in the password field signs in, and the password never
shows in the client's --debug log."""

import vorn

USERS = {"ada": "correct horse"}


def main(page: vorn.Page):
    page.title = "Sign in"
    page.theme_mode = "light"
    status = vorn.Text("")

    user = vorn.TextField(label="User name", prefix_icon=vorn.Icons.PERSON, autofill_hints="username",
                          autofocus=True, capitalization="none", helper="Try ada")
    password = vorn.TextField(label="Password", password=True, can_reveal_password=True,
                              prefix_icon=vorn.Icons.LOCK, autofill_hints="password")
    sign_in = vorn.FilledButton("Sign in", disabled=True)

    def edited(e: vorn.Event):
        sign_in.disabled = not (user.value and password.value)
        password.error = None

    def submit(e: vorn.Event):
        if USERS.get(user.value.lower()) == password.value:
            status.value = f"Welcome, {user.value}!"
        else:
            password.error = "Wrong user name or password"
            password.value = ""
            password.request_focus()

    user.on_change = edited
    password.on_change = edited
    password.on_submit = submit
    sign_in.on_click = submit
    page.add(vorn.AutofillGroup(vorn.Column([user, password, sign_in, status], spacing=12)))


if __name__ == "__main__":
    vorn.app(main)
