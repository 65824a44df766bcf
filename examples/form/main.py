"""A sign-up form: the toggles hold the form's values (the client writes each change into the
control before the event arrives), and the submit button reads them back."""

import vorn


def main(page: vorn.Page):
    page.title = "Newsletter sign-up"
    page.theme_mode = "light"
    summary = vorn.Text("")

    topics = vorn.SegmentedButton(
        [vorn.Segment("news", label="News"), vorn.Segment("releases", label="Releases"),
         vorn.Segment("events", label="Events")],
        selected=["news"], allow_multiple_selection=True)
    frequency = vorn.RadioGroup(vorn.Row([
        vorn.Radio("Daily", value="daily"),
        vorn.Radio("Weekly", value="weekly"),
        vorn.Radio("Monthly", value="monthly"),
    ], tight=True), value="weekly")
    volume = vorn.Slider(5, min=1, max=20, divisions=19, label="{value} mails at most")
    html = vorn.Switch("HTML mails", value=True)
    terms = vorn.Checkbox("I accept the terms")
    submit = vorn.FilledButton("Sign up", disabled=True)

    def terms_changed(e: vorn.Event):
        submit.disabled = not terms.value

    def sign_up(e: vorn.Event):
        summary.value = (f"Topics {', '.join(topics.selected)}; {frequency.value}; "
                         f"at most {int(volume.value)} mails; {'HTML' if html.value else 'plain text'}")

    terms.on_change = terms_changed
    submit.on_click = sign_up
    page.add(
        vorn.Text("Newsletter", size=24, weight="bold"),
        vorn.Text("Topics"), topics,
        vorn.Text("How often"), frequency,
        volume, html, terms,
        vorn.Row([submit, vorn.TextButton("Reset", on_click=lambda e: reset())], spacing=8),
        summary,
    )

    def reset():
        topics.selected = ["news"]
        frequency.value = "weekly"
        volume.value = 5
        html.value = True
        terms.value = False
        submit.disabled = True
        summary.value = ""


if __name__ == "__main__":
    vorn.app(main)
