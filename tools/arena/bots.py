"""The bot templates: the plain combat body of Templates/Characters/Bot with what makes it a bot
(a kinematic body the navigation agent moves, the locomotion driver, sight, the firing attack
with its cast sound, footsteps, the three movers, their controller and the three skill levels),
one per character configuration, casting that configuration's spells."""

import copy
import json
import pathlib

# Every configuration of the teams and the look it wears.
CONFIGS = ["YellowMage", "YellowWarlock", "YellowSeer", "GreenMage", "GreenWarlock", "GreenSeer"]
SKILLS = ["Configs/BotSkills/Easy", "Configs/BotSkills/Normal", "Configs/BotSkills/Hard"]
# At least the arena's diagonal: a shorter ray would see through more walls, not fewer.
RAY_CAST_DISTANCE = 80.0


def ref(target):
    return {"ref": target}


def bot_template(base, config):
    template = copy.deepcopy(base)
    root = template["object"]
    root["name"] = "Bot"
    components = []
    for component in root["components"]:
        kind = component["type"]
        if kind == "CapsuleCollider":
            # Trigger volumes notice a moving body; the agent alone places it.
            components.append({"type": "Rigidbody", "fields": {"mass": 10, "isKinematic": True}})
            components.append(component)
            components.append({"type": "NavMeshAgent", "id": "agent", "fields": {
                "speed": 3.8, "acceleration": 16.0, "angularSpeed": 360.0, "radius": 0.35,
                "height": 1.8, "stoppingDistance": 0.2}})
        elif kind == "SpellSelector":
            component = copy.deepcopy(component)
            component["fields"]["spells"] = config["spellConfigs"]
            components.append(component)
        elif kind == "CharacterAttackController":
            fields = dict(component["fields"])
            fields["targetChecker"] = ref("sight")
            fields["fov"] = 25.0
            components.append({"type": "TargetChecker", "id": "sight",
                               "fields": {"rayCastDistance": RAY_CAST_DISTANCE}})
            components.append({"type": "BotAttackController", "id": "attack", "fields": fields})
            components.append({"type": "AttackSoundPlayer",
                               "fields": {"characterAttackController": ref("attack")}})
            components.append({"type": "StepSoundPlayer"})
        elif kind == "Character":
            components.append({"type": "ThirdPersonCharacter", "fields": {
                "m_GroundCheckDistance": 0.4}})
            components.append({"type": "PatrolMover", "id": "patrol", "fields": {"order": 0}})
            components.append({"type": "HideMover", "id": "hide", "fields": {
                "order": 1, "isForcedInvoke": True, "lowHP": 35.0}})
            components.append({"type": "StrafeMover", "id": "strafe", "fields": {"order": 2}})
            components.append({"type": "CharacterAIController", "fields": {
                "aICharacterMovers": [ref("patrol"), ref("hide"), ref("strafe")]}})
            components.append({"type": "BotSkill", "fields": {"levels": SKILLS}})
            components.append({"type": "AICharacter", "id": "character",
                               "fields": component["fields"]})
        else:
            components.append(component)
    root["components"] = components
    return template


def write(resources: pathlib.Path):
    base = json.loads((resources / "Templates/Characters/Bot.json").read_text())
    written = []
    for name in CONFIGS:
        config_path = resources / "Configs/Characters" / (name + ".json")
        config = json.loads(config_path.read_text())
        template = "Templates/Characters/Bots/" + name
        out = resources / (template + ".json")
        out.parent.mkdir(parents=True, exist_ok=True)
        out.write_text(json.dumps(bot_template(base, config), indent=2) + "\n")
        config["characterPrefab"] = template
        config_path.write_text(json.dumps(config, indent=2) + "\n")
        written += [out, config_path]
    return written
